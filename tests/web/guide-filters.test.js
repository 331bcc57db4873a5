// The guide's filters part (to come).
