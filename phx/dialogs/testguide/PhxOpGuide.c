/* The guide library holds resources only. */
int PhxOpGuideResourcesOnly(void) { return 0; }
