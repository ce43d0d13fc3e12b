// Linked with one library below the game, whole, and only what that library
// may use: a library that reaches up into the game fails to link here.
int main() { return 0; }
