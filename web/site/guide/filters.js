// (the guide's filters: to come)
