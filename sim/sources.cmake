# Sources of the sim folder, added to the game's core library.
