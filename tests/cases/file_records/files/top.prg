? "start"
DO Setup
RETURN
FUNCTION Setup
RETURN NIL
