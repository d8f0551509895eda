* Sample program: every form of keyword definition
PROCEDURE MainLoop
   ? "loop"
RETURN

PROCEDURE Main
   MainLoop()
   ? Check( 1 )
RETURN

static function Check( x )
return x

/* old */ FUNCTION Foo
return nil

/* a comment that
   runs on */ PROCEDURE Tail
return

STATUS FUNC Go(a)
return a
