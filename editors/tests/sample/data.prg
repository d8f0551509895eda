* set-up code, no definitions
x := 1
y := 2
RETURN
