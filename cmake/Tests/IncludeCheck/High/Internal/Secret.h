/*
 * Defines its value inline, so includers need no library for it.
 */
#pragma once

inline int SecretValue()
{
    return 3;
}
