// (the guide's history: to come)
