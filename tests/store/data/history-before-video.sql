-- A store file from before history rows told video calls from voice calls:
-- its HistoryTab has the first eleven columns only, and one row of each kind.
CREATE TABLE HistoryTab (ID INTEGER PRIMARY KEY AUTOINCREMENT, UserId INTEGER, History_Type INTEGER, Create_Time INTEGER, Start_Time INTEGER, End_Time INTEGER, Partner_Contact TEXT, Partner_Name TEXT, Call_ID TEXT, Remote_UUID TEXT, Local_UUID TEXT);
INSERT INTO HistoryTab (UserId, History_Type, Create_Time, Start_Time, End_Time, Partner_Contact, Partner_Name, Call_ID, Remote_UUID, Local_UUID)
    VALUES (1, 2, 100, 100, 160, '2002', '', '1001', '', NULL);
INSERT INTO HistoryTab (UserId, History_Type, Create_Time, Start_Time, End_Time, Partner_Contact, Partner_Name, Call_ID, Remote_UUID, Local_UUID)
    VALUES (1, 1, 200, 200, 230, '2003', 'Eve', '1001', 'r', 'l');
