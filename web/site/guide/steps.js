// (the guide's steps: to come)
