STATIC PROCEDURE Init
static function Check( x )
STATUS FUNC Go
Static Proc Tidy
stat sub Short
FUNCTION Calc(a, b)
/* old */ FUNCTION Foo
PROCEDURE Plain
