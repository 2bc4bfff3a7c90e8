CREATE OR REPLACE FUNCTION f_due(p_from IN DATE, p_days IN NUMBER) RETURN DATE IS
  v_due DATE;
BEGIN
  v_due := p_from + p_days;
  IF v_due > LAST_DAY(p_from) THEN
    v_due := LAST_DAY(p_from);
  END IF;
  RETURN v_due;
END;
/
CREATE OR REPLACE FUNCTION f_age_months(p_from IN DATE, p_to IN DATE) RETURN NUMBER IS
BEGIN
  RETURN MONTHS_BETWEEN(p_to, p_from);
END;
/
CREATE OR REPLACE FUNCTION f_days(p_from IN DATE, p_to IN DATE) RETURN NUMBER IS
  v_start DATE := TRUNC(p_from, 'MM');
BEGIN
  RETURN p_to - v_start;
END;
/
CREATE OR REPLACE FUNCTION f_recent(p_days IN NUMBER) RETURN NUMBER IS
  v_n NUMBER;
BEGIN
  SELECT COUNT(*) INTO v_n FROM orders WHERE created > SYSDATE - p_days AND created <= TRUNC(SYSDATE) + 1;
  RETURN v_n;
END;
/
CREATE OR REPLACE FUNCTION f_hours_ahead(p_h IN NUMBER) RETURN NUMBER IS
BEGIN
  RETURN ((SYSDATE + 1/24 * p_h) - SYSDATE) * 24;
END;
/
CREATE OR REPLACE FUNCTION f_next_bill(p_d IN DATE, p_months IN NUMBER) RETURN DATE IS
BEGIN
  RETURN ADD_MONTHS(p_d, p_months);
END;
/
CREATE OR REPLACE FUNCTION f_old_count(p_days IN NUMBER) RETURN NUMBER IS
  v_n NUMBER;
BEGIN
  SELECT COUNT(*) INTO v_n FROM orders WHERE SYSDATE - created > p_days;
  RETURN v_n;
END;
/
