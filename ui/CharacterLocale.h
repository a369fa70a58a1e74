#pragma once

// Makes the C library's character type UTF-8 when the environment asks for another (or for none, which
// is "C"), before the application object reads it. X11's old-style window titles are converted through
// it, so a Russian caption would otherwise reach window lists and tools garbled. Every other part of the
// locale, the time format among them, stays as the environment sets it.
void UseUtf8CharacterLocale();
