? 1
retu
FUNC Next
