# Sources of the match folder, added to the game's core library.
