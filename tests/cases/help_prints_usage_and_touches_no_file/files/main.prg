PROC Main
