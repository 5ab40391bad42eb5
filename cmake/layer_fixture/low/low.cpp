// Returns the constant 1 without an include, so it depends on no other folder.
int Low() {
    return 1;
}
