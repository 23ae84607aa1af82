-- Tables of the station's Log database ("<DB_LOG_PATH>/<name>_Log.db").

CREATE TABLE IF NOT EXISTS LoginHistory (
    LoginID INTEGER PRIMARY KEY AUTOINCREMENT,
    StationGUID TEXT NOT NULL,
    UserID INTEGER NOT NULL,
    Process INTEGER NOT NULL,
    LoginTime TEXT,
    LoginLocalTime TEXT,
    LoginTimeZone INTEGER NOT NULL DEFAULT 0,
    LoginDLSaving INTEGER NOT NULL DEFAULT 0,
    LoginCode INTEGER NOT NULL DEFAULT 0,
    LogoutTime TEXT,
    LogoutLocalTime TEXT,
    LogoutTimeZone INTEGER NOT NULL DEFAULT 0,
    LogoutDLSaving INTEGER NOT NULL DEFAULT 0,
    LogoutCode INTEGER NOT NULL DEFAULT 0,
    StillIn INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS LoginHistoryOpen ON LoginHistory (StillIn, Process);
