SELECT a||b||c, x+1-2*3/y, COUNT(*) FROM t t0 LEFT JOIN t t1 ON t1.x = t0.x FULL JOIN t t2 ON t2.x = t1.x WHERE x >= 0 AND x = 1 OR x = 2 AND NOT x = 3
