/*
 * Declares High() so that code in other folders, such as low/include_up.cpp, can call it.
 */
#pragma once
int High();
