-- Tables of the main database ("<DB_PATH>/<name>.db"), one CREATE TABLE each, columns in the
-- order of the record modules' descriptors. Identity keys are assigned by the engine and never
-- handed out twice.

CREATE TABLE IF NOT EXISTS NASServer (
    NASServerID INTEGER PRIMARY KEY AUTOINCREMENT,
    StationGUID TEXT NOT NULL,
    Host TEXT NOT NULL,
    Domain TEXT NOT NULL DEFAULT '',
    Count INTEGER NOT NULL DEFAULT 0,
    InValid INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS NASServerByHost ON NASServer (StationGUID, Host);

CREATE TABLE IF NOT EXISTS StationCfgInt (
    CfgIntID INTEGER NOT NULL,
    StationGUID TEXT NOT NULL,
    CfgIntValue INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (CfgIntID, StationGUID)
);

CREATE TABLE IF NOT EXISTS StationCfgStr (
    CfgStrID INTEGER NOT NULL,
    StationGUID TEXT NOT NULL,
    CfgStrValue TEXT NOT NULL DEFAULT '',
    PRIMARY KEY (CfgStrID, StationGUID)
);

CREATE TABLE IF NOT EXISTS StationRevision (
    RevID INTEGER NOT NULL,
    StationGUID TEXT NOT NULL,
    RevNum INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (RevID, StationGUID)
);

CREATE TABLE IF NOT EXISTS UserHistory (
    UHID INTEGER PRIMARY KEY AUTOINCREMENT,
    StationGUID TEXT NOT NULL,
    LoginAccount TEXT NOT NULL,
    Address TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS UserHistoryByAccount ON UserHistory (LoginAccount, Address);

CREATE TABLE IF NOT EXISTS UserInfo (
    UserID INTEGER PRIMARY KEY AUTOINCREMENT,
    StationGUID TEXT NOT NULL,
    InValid INTEGER NOT NULL DEFAULT 0,
    LoginAccount TEXT NOT NULL,
    NickName TEXT NOT NULL DEFAULT '',
    CrTime TEXT,
    ModTime TEXT,
    CrUserID INTEGER NOT NULL DEFAULT 0,
    ModUserID INTEGER NOT NULL DEFAULT 0,
    AuthType INTEGER NOT NULL DEFAULT 0,
    ADClass INTEGER NOT NULL DEFAULT 0,
    ADsPath TEXT NOT NULL DEFAULT '',
    ADGroupID INTEGER NOT NULL DEFAULT 0,
    AccessibleDevice INTEGER NOT NULL DEFAULT 0,
    TimecardID INTEGER NOT NULL DEFAULT 0,
    LoginLimitEachTime INTEGER NOT NULL DEFAULT 0,
    LoginLimitEachDay INTEGER NOT NULL DEFAULT 0,
    RemainedLoginTime INTEGER NOT NULL DEFAULT 0,
    LatestLoginTime TEXT,
    PlaybackRangeMinutes INTEGER NOT NULL DEFAULT 0,
    EnablePlaybackRange INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS UserInfoByAccount ON UserInfo (LoginAccount);
