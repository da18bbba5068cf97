# Sources of the screens folder, added to the game's core library.
