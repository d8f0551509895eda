
   
/* block
   comment */
* star comment PROCEDURE No
; semicolon FUNCTION No
// slashes FUNCTION No
	
