// (the guide's texture-view: to come)
