// Returns the constant 3 and needs no header or other function.
int Helper() {
    return 3;
}
