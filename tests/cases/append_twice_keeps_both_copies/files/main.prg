PROCEDURE Main
RETURN

FUNCTION Total( a, b )
RETURN a + b
