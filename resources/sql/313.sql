PRAGMA FOREIGN_KEYS = 1;
PRAGMA temp_store = MEMORY;
PRAGMA synchronous = OFF;
