* Stock-room front end: calls in another letter case, a static procedure
PROCEDURE Main
   OpenFiles()
   additem( 1 )
   ShowList()
   Later()
RETURN

FUNCTION AddItem( n )
return n + 1

STATIC PROCEDURE ShowList
   ? "list"
RETURN

PROCEDURE OpenFiles
RETURN
