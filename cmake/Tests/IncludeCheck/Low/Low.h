/*
 * Declares the function High builds on, and includes nothing itself.
 */
#pragma once

int LowValue();
