* main.prg - order entry
PROCEDURE Main
   LOCAL nTotal := 0
   nTotal := AddTax( 100 )
   ? nTotal
RETURN

FUNCTION AddTax( nAmount )
RETURN nAmount * 1.08

STATIC FUNCTION Round2( n )
RETURN Round( n, 2 )
