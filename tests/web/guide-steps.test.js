// The guide's steps part (to come).
