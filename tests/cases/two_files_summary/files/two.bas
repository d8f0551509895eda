SUB Two
