// Returns the constant 2, which IncludeUp() and AngleUp() in low pass on.
int High() {
    return 2;
}
