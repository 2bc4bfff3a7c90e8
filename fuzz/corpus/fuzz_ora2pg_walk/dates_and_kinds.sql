SELECT SYSDATE, hiredate + 1, hiredate + 1/24, NVL(hiredate, SYSDATE) - hiredate, TRUNC(update_count / 4),
       TRUNC(hiredate, 'MM'), ROUND(sal, 2), TRUNC(d), NVL(code, 0), NVL2(comm, 'c', 1), DECODE(id, 1, 'a', 2),
       CASE WHEN id > 1 THEN code ELSE 0 END, GREATEST(a, 1, NULL), seq_emp.NEXTVAL - seq_emp.NEXTVAL
FROM emp WHERE TRUNC(hiredate) = TRUNC(SYSDATE) AND ROWNUM <> 1
