// Anchors the library; the sources come from the area fragments.
