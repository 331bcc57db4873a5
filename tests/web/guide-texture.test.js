// The guide's texture part (to come).
