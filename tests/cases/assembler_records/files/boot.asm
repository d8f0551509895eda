main PROC NEAR
_start proc
x.y PROC
f.g(1) PROC {
Start Proc far
	helper	PROC
PROC Setup
