SELECT version FROM kovmodel WHERE name = 'Named' AND object = 'UPGRADE'
GO
INSERT INTO kovmodel(name,object,version) VALUES('Named','UPGRADE',1)
GO
IF OBJECT_ID('Order_insert', 'P') IS NOT NULL DROP PROCEDURE Order_insert
GO
IF OBJECT_ID('Order_update', 'P') IS NOT NULL DROP PROCEDURE Order_update
GO
IF OBJECT_ID('Order_delete', 'P') IS NOT NULL DROP PROCEDURE Order_delete
GO
IF OBJECT_ID('Order_refresh', 'P') IS NOT NULL DROP PROCEDURE Order_refresh
GO
IF OBJECT_ID('Order_lock', 'P') IS NOT NULL DROP PROCEDURE Order_lock
GO
IF OBJECT_ID('Order_check', 'P') IS NOT NULL DROP PROCEDURE Order_check
GO
IF OBJECT_ID('Option_insert', 'P') IS NOT NULL DROP PROCEDURE Option_insert
GO
IF OBJECT_ID('Option_update', 'P') IS NOT NULL DROP PROCEDURE Option_update
GO
IF OBJECT_ID('Option_delete', 'P') IS NOT NULL DROP PROCEDURE Option_delete
GO
IF OBJECT_ID('Option_refresh', 'P') IS NOT NULL DROP PROCEDURE Option_refresh
GO
IF OBJECT_ID('Option_lock', 'P') IS NOT NULL DROP PROCEDURE Option_lock
GO
IF OBJECT_ID('Option_check', 'P') IS NOT NULL DROP PROCEDURE Option_check
GO
IF OBJECT_ID('User_insert', 'P') IS NOT NULL DROP PROCEDURE User_insert
GO
IF OBJECT_ID('User_update', 'P') IS NOT NULL DROP PROCEDURE User_update
GO
IF OBJECT_ID('User_delete', 'P') IS NOT NULL DROP PROCEDURE User_delete
GO
IF OBJECT_ID('User_refresh', 'P') IS NOT NULL DROP PROCEDURE User_refresh
GO
IF OBJECT_ID('User_lock', 'P') IS NOT NULL DROP PROCEDURE User_lock
GO
IF OBJECT_ID('User_check', 'P') IS NOT NULL DROP PROCEDURE User_check
GO
select distinct 1 from [Order]
GO
select distinct 1 from Order_kovo
GO
select distinct 1 from Order_kovn
GO
SELECT version FROM kovmodel WHERE name = 'Order' AND object = 'ROWSASIDE'
GO
CREATE TABLE [Order](KovObjectID NUMERIC(10) NOT NULL,KovVersion NUMERIC(10) NOT NULL,Date NUMERIC(10) NOT NULL,[Percent] VARCHAR(20) NULL,[Current_User] NUMERIC(10) NOT NULL)
GO
CREATE UNIQUE INDEX Order_pk ON [Order](KovObjectID)
GO
CREATE INDEX Order_User ON [Order] ([Current_User])
GO
create index Order1 on [Order](Date, [Percent])
GO
select distinct 1 from [Option]
GO
select distinct 1 from Option_kovo
GO
select distinct 1 from Option_kovn
GO
SELECT version FROM kovmodel WHERE name = 'Option' AND object = 'ROWSASIDE'
GO
CREATE TABLE [Option](KovObjectID NUMERIC(10) NOT NULL,KovVersion NUMERIC(10) NOT NULL,Date NUMERIC(10) NOT NULL,[Percent] VARCHAR(20) NULL,[Current_User] NUMERIC(10) NOT NULL,Rank NUMERIC(10) NOT NULL)
GO
CREATE UNIQUE INDEX Option_pk ON [Option](KovObjectID)
GO
CREATE INDEX Option_User ON [Option] ([Current_User])
GO
create index Option1 on [Option](Date, [Percent])
GO
select distinct 1 from [User]
GO
select distinct 1 from User_kovo
GO
select distinct 1 from User_kovn
GO
SELECT version FROM kovmodel WHERE name = 'User' AND object = 'ROWSASIDE'
GO
CREATE TABLE [User](KovObjectID NUMERIC(10) NOT NULL,KovVersion NUMERIC(10) NOT NULL)
GO
CREATE UNIQUE INDEX User_pk ON [User](KovObjectID)
GO
CREATE PROCEDURE Order_insert(@KovObjectID NUMERIC(10),@KovVersion NUMERIC(10),@Date NUMERIC(10),@Percent VARCHAR(20),@Current_User NUMERIC(10))
 AS INSERT INTO [Order](KovObjectID,KovVersion,Date,[Percent],[Current_User])
 VALUES(@KovObjectID,@KovVersion,@Date,@Percent,@Current_User)
GO
CREATE PROCEDURE Order_update(@KovObjectID NUMERIC(10),@KovVersion NUMERIC(10),@Date NUMERIC(10),@Percent VARCHAR(20),@Current_User NUMERIC(10))
 AS UPDATE [Order]
SET KovObjectID = @KovObjectID,KovVersion = @KovVersion,Date = @Date,[Percent] = @Percent
WHERE KovObjectID = @KovObjectID
AND KovVersion = @KovVersion - 1
GO
CREATE PROCEDURE Order_delete(@KovObjectID NUMERIC(10),@KovVersion NUMERIC(10))
AS
SET NOCOUNT ON
DECLARE @dummy NUMERIC(10)
SELECT @dummy = 0
IF @dummy = 0
BEGIN
  DELETE FROM [Order]
  WHERE KovObjectID = @KovObjectID
  AND KovVersion = @KovVersion - 1
  IF @@rowcount = 0
    SELECT @dummy = 0
  ELSE
    SELECT @dummy = 1
END
ELSE
  SELECT @dummy = 3
SELECT @dummy
GO
CREATE PROCEDURE Order_refresh(@KovObjectID NUMERIC(10))
AS
SELECT KovObjectID,KovVersion,Date,[Percent],[Current_User] FROM [Order] WHERE KovObjectID = @KovObjectID
GO
CREATE PROCEDURE Order_lock(@KovObjectID NUMERIC(10),@KovVersion NUMERIC(10))
AS
SELECT KovObjectID
FROM [Order] (UPDLOCK) 
WHERE KovObjectID = @KovObjectID
AND KovVersion = @KovVersion
GO
CREATE PROCEDURE Order_check(@KovObjectID NUMERIC(10))
AS
SELECT KovObjectID
FROM [Order] (UPDLOCK) 
WHERE KovObjectID = @KovObjectID
GO
CREATE PROCEDURE Option_insert(@KovObjectID NUMERIC(10),@KovVersion NUMERIC(10),@Date NUMERIC(10),@Percent VARCHAR(20),@Current_User NUMERIC(10),@Rank NUMERIC(10))
 AS INSERT INTO [Option](KovObjectID,KovVersion,Date,[Percent],[Current_User],Rank)
 VALUES(@KovObjectID,@KovVersion,@Date,@Percent,@Current_User,@Rank)
GO
CREATE PROCEDURE Option_update(@KovObjectID NUMERIC(10),@KovVersion NUMERIC(10),@Date NUMERIC(10),@Percent VARCHAR(20),@Current_User NUMERIC(10),@Rank NUMERIC(10))
 AS UPDATE [Option]
SET KovObjectID = @KovObjectID,KovVersion = @KovVersion,Date = @Date,[Percent] = @Percent,Rank = @Rank
WHERE KovObjectID = @KovObjectID
AND KovVersion = @KovVersion - 1
GO
CREATE PROCEDURE Option_delete(@KovObjectID NUMERIC(10),@KovVersion NUMERIC(10))
AS
SET NOCOUNT ON
DECLARE @dummy NUMERIC(10)
SELECT @dummy = 0
IF @dummy = 0
BEGIN
  DELETE FROM [Option]
  WHERE KovObjectID = @KovObjectID
  AND KovVersion = @KovVersion - 1
  IF @@rowcount = 0
    SELECT @dummy = 0
  ELSE
    SELECT @dummy = 1
END
ELSE
  SELECT @dummy = 3
SELECT @dummy
GO
CREATE PROCEDURE Option_refresh(@KovObjectID NUMERIC(10))
AS
SELECT KovObjectID,KovVersion,Date,[Percent],[Current_User],Rank FROM [Option] WHERE KovObjectID = @KovObjectID
GO
CREATE PROCEDURE Option_lock(@KovObjectID NUMERIC(10),@KovVersion NUMERIC(10))
AS
SELECT KovObjectID
FROM [Option] (UPDLOCK) 
WHERE KovObjectID = @KovObjectID
AND KovVersion = @KovVersion
GO
CREATE PROCEDURE Option_check(@KovObjectID NUMERIC(10))
AS
SELECT KovObjectID
FROM [Option] (UPDLOCK) 
WHERE KovObjectID = @KovObjectID
GO
CREATE PROCEDURE User_insert(@KovObjectID NUMERIC(10),@KovVersion NUMERIC(10))
 AS INSERT INTO [User](KovObjectID,KovVersion)
 VALUES(@KovObjectID,@KovVersion)
GO
CREATE PROCEDURE User_update(@KovObjectID NUMERIC(10),@KovVersion NUMERIC(10))
 AS UPDATE [User]
SET KovObjectID = @KovObjectID,KovVersion = @KovVersion
WHERE KovObjectID = @KovObjectID
AND KovVersion = @KovVersion - 1
GO
CREATE PROCEDURE User_delete(@KovObjectID NUMERIC(10),@KovVersion NUMERIC(10))
AS
SET NOCOUNT ON
DECLARE @dummy NUMERIC(10)
SELECT @dummy = 0
SELECT @dummy = @dummy + count(KovObjectID) FROM [Order]
WHERE [Current_User] = @KovObjectID
SELECT @dummy = @dummy + count(KovObjectID) FROM [Option]
WHERE [Current_User] = @KovObjectID
IF @dummy = 0
BEGIN
  DELETE FROM [User]
  WHERE KovObjectID = @KovObjectID
  AND KovVersion = @KovVersion - 1
  IF @@rowcount = 0
    SELECT @dummy = 0
  ELSE
    SELECT @dummy = 1
END
ELSE
  SELECT @dummy = 3
SELECT @dummy
GO
CREATE PROCEDURE User_refresh(@KovObjectID NUMERIC(10))
AS
SELECT KovObjectID,KovVersion FROM [User] WHERE KovObjectID = @KovObjectID
GO
CREATE PROCEDURE User_lock(@KovObjectID NUMERIC(10),@KovVersion NUMERIC(10))
AS
SELECT KovObjectID
FROM [User] (UPDLOCK) 
WHERE KovObjectID = @KovObjectID
AND KovVersion = @KovVersion
GO
CREATE PROCEDURE User_check(@KovObjectID NUMERIC(10))
AS
SELECT KovObjectID
FROM [User] (UPDLOCK) 
WHERE KovObjectID = @KovObjectID
GO
IF OBJECT_ID('Order_C', 'V') IS NOT NULL DROP VIEW Order_C
GO
CREATE VIEW Order_C AS SELECT KovObjectID, KovVersion, Date, [Percent], [Current_User] FROM [Order] UNION ALL SELECT KovObjectID, KovVersion, Date, [Percent], [Current_User] FROM [Option]
GO
select distinct 1 from [Table]
GO
select distinct 1 from Table_kovo
GO
select distinct 1 from Table_kovn
GO
SELECT version FROM kovmodel WHERE name = 'Table' AND object = 'ROWSASIDE'
GO
CREATE TABLE [Table](Key_Order NUMERIC(10) NOT NULL, Select_User NUMERIC(10) NOT NULL)
GO
CREATE UNIQUE INDEX Table_pk ON [Table] (Key_Order,Select_User)
GO
CREATE INDEX Table_Key ON [Table] (Key_Order)
GO
CREATE INDEX Table_Select ON [Table] (Select_User)
GO
SELECT 'Option' FROM [Option] WHERE KovObjectID = ? UNION ALL SELECT 'Order' FROM [Order] WHERE KovObjectID = ? UNION ALL SELECT 'User' FROM [User] WHERE KovObjectID = ? <- 11, 11, 11
GO
{ CALL Order_insert(?, ?, ?, ?, ?) } <- 11, 1, 7, 'seven', 12
GO
SELECT 'Option' FROM [Option] WHERE KovObjectID = ? UNION ALL SELECT 'Order' FROM [Order] WHERE KovObjectID = ? UNION ALL SELECT 'User' FROM [User] WHERE KovObjectID = ? <- 12, 12, 12
GO
{ CALL User_insert(?, ?) } <- 12, 1
GO
{ CALL Order_update(?, ?, ?, ?, ?) } <- 11, 2, 7, 'seven', 12
GO
SELECT Key_Order FROM [Table] WHERE Key_Order = 11 AND Select_User = 12
GO
INSERT INTO [Table](Key_Order, Select_User) VALUES(11,12)
GO
DELETE FROM [Table] WHERE Key_Order = 11 AND Select_User = 12
GO
SELECT t.KovObjectID, t.KovVersion, t.Date, t.[Percent], t.[Current_User], t.Rank  FROM [Option] t WHERE ((t.Date > 5 AND t.[Current_User] = 12) AND EXISTS (SELECT * FROM [Table] a0 WHERE a0.Key_Order = t.KovObjectID AND a0.Select_User = 12)) ORDER BY t.[Percent] DESC 
GO
