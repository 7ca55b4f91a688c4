// Only the precompiled header that the tests reuse is built from here.
