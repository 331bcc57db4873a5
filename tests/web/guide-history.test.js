// The guide's history part (to come).
