PROC Hidden
