*
*  STOCK.PRG - the stock room list: the items on the shelves, what came
*  in and what went out, and what must be ordered again.
*
*  Build:   CLIPPER stock /m /w
*           RTLINK FILE stock
*
*  The code before the first PROCEDURE is the program's start-up
*  procedure; it runs the main menu until the user picks Quit.
*
#include "inkey.ch"

#define ITEM_FILE    "STOCK.DBF"
#define INDEX_FILE   "STOCK.NTX"
#define CODE_LEN     8

LOCAL aMenu := { "Add item", "Receive stock", "Issue stock", ;
                 "Reorder list", "Quit" }
LOCAL nChoice := 1

SET DATE BRITISH
SET DELETED ON
SET SCOREBOARD OFF
SET WRAP ON

IF ! File( ITEM_FILE )
   CreateItemFile()
ENDIF
OpenFiles()

DO WHILE .T.
   DrawScreen( "Stock room" )
   @ 8, 28 TO 14, 52 DOUBLE
   nChoice := AChoice( 9, 30, 13, 50, aMenu, , , nChoice )
   DO CASE
   CASE nChoice == 1
      AddItem()
   CASE nChoice == 2
      MoveStock( 1 )
   CASE nChoice == 3
      MoveStock( -1 )
   CASE nChoice == 4
      ReorderList()
   OTHERWISE
      EXIT
   ENDCASE
ENDDO

CLOSE DATABASES
SET COLOR TO
CLEAR SCREEN
RETURN

*
*  Creates the empty item file on the first run.
*
STATIC PROCEDURE CreateItemFile
   dbCreate( ITEM_FILE, { { "CODE",    "C", CODE_LEN, 0 }, ;
                          { "NAME",    "C", 30, 0 }, ;
                          { "QTY",     "N",  6, 0 }, ;
                          { "REORDER", "N",  6, 0 }, ;
                          { "CHECK",   "N",  5, 0 } } )
   RETURN

*
*  Opens the item file with its index, building the index when it is
*  missing.
*
PROCEDURE OpenFiles
   IF ! File( INDEX_FILE )
      USE ( ITEM_FILE ) NEW EXCLUSIVE
      INDEX ON Upper( FIELD->CODE ) TO ( INDEX_FILE )
      USE
   ENDIF
   USE ( ITEM_FILE ) INDEX ( INDEX_FILE ) NEW SHARED
   IF NetErr()
      ? "The stock file is in use on another machine."
      QUIT
   ENDIF
   RETURN

*
*  Clears the screen and draws the title and the status line.
*
PROCEDURE DrawScreen( cTitle )
   SET COLOR TO "W/B,N/W"
   CLEAR SCREEN
   @ 0, 0 SAY PadC( cTitle, 80 ) COLOR "W+/B"
   @ 1, 0 SAY Replicate( Chr( 196 ), 80 )
   @ 24, 0 SAY PadR( " " + DToC( Date() ) + "  " + ;
                     LTrim( Str( LastRec() ) ) + " items", 80 ) COLOR "N/W"
   RETURN

*
*  Asks for a new item and adds it; false when nothing was added.
*
FUNCTION AddItem()
   LOCAL cCode    := Space( CODE_LEN )
   LOCAL cName    := Space( 30 )
   LOCAL nQty     := 0
   LOCAL nReorder := 0
   LOCAL GetList  := {}

   DrawScreen( "Add item" )
   @ 5, 10 SAY "Code        " GET cCode    PICTURE "@!" VALID ! Empty( cCode )
   @ 6, 10 SAY "Description " GET cName
   @ 7, 10 SAY "In stock    " GET nQty     PICTURE "999999"
   @ 8, 10 SAY "Reorder at  " GET nReorder PICTURE "999999"
   READ
   IF LastKey() == K_ESC
      RETURN .F.
   ENDIF

   cCode := PadCode( cCode )
   IF dbSeek( cCode )
      Alert( "Item " + AllTrim( cCode ) + " is on the list already" )
      RETURN .F.
   ENDIF
   dbAppend()
   IF NetErr()
      Alert( "The item could not be added; please try again" )
      RETURN .F.
   ENDIF
   FIELD->CODE    := cCode
   FIELD->NAME    := cName
   FIELD->QTY     := nQty
   FIELD->REORDER := nReorder
   FIELD->CHECK   := RecordCheck()
   dbUnlock()
   RETURN .T.

*
*  Books stock in (nSign 1) or out (nSign -1) for one item.
*
FUNC MoveStock( nSign )
   LOCAL cCode   := Space( CODE_LEN )
   LOCAL nQty    := 0
   LOCAL GetList := {}

   DrawScreen( IF( nSign > 0, "Receive stock", "Issue stock" ) )
   @ 5, 10 SAY "Code     " GET cCode PICTURE "@!"
   @ 6, 10 SAY "Quantity " GET nQty  PICTURE "999999" VALID nQty > 0
   READ
   IF LastKey() == K_ESC
      RETURN .F.
   ENDIF
   IF ! dbSeek( PadCode( cCode ) )
      Alert( "There is no item " + AllTrim( cCode ) )
      RETURN .F.
   ENDIF
   IF nSign < 0 .AND. nQty > FIELD->QTY
      Alert( "Only " + LTrim( Str( FIELD->QTY ) ) + " in stock" )
      RETURN .F.
   ENDIF
   IF ! RLock()
      Alert( "The item is being changed on another machine" )
      RETURN .F.
   ENDIF
   FIELD->QTY   := FIELD->QTY + nSign * nQty
   FIELD->CHECK := RecordCheck()
   dbUnlock()
   RETURN .T.

*
*  Lists the items at or below their reorder level.
*
PROCEDURE ReorderList
   LOCAL aLow := {}

   dbGoTop()
   dbEval( {|| AAdd( aLow, FIELD->CODE + "  " + FIELD->NAME + ;
                     Str( FIELD->QTY, 8 ) + Str( FIELD->REORDER, 8 ) ) }, ;
           {|| FIELD->QTY <= FIELD->REORDER } )
   ShowList( aLow, "Items at or below their reorder level" )
   RETURN

*
*  A check figure over the code and the quantity, so that a record that
*  was changed outside this program shows up in the export.
*
FUNCTION RecordCheck()
   LOCAL cText := FIELD->CODE + Str( FIELD->QTY, 6 )
   LOCAL nSum  := 0
   LOCAL i

   FOR i := 1 TO Len( cText )
      nSum := ( nSum * 31 + Asc( SubStr( cText, i, 1 ) ) ) % 65521
   NEXT
   RETURN nSum

STATIC FUNCTION PadCode( cCode )
   RETURN PadR( Upper( AllTrim( cCode ) ), CODE_LEN )

STATIC PROCEDURE ShowList( aLines, cTitle )
   DrawScreen( cTitle )
   IF Empty( aLines )
      @ 5, 10 SAY "Nothing to show."
   ELSE
      ASort( aLines )
      AChoice( 3, 2, 22, 77, aLines )
   ENDIF
   @ 23, 2 SAY "Press any key"
   Inkey( 0 )
   RETURN
