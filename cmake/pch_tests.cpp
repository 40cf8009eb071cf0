// Anchors the precompiled header that the test programs share.
