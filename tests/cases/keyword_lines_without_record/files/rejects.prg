PROCE Main
FUNCTIONS x
FUNCTION
FUNCTION x.y(a)
FUNCTION (x)
{
}
x := Calc(1)
a := { 1, 2 }
