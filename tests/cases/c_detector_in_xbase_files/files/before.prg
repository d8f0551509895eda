x := Calc(1)
a := { 1, 2 }
