select distinct 1 from kovmodel
GO
CREATE TABLE kovmodel(name VARCHAR(30) NOT NULL,object VARCHAR(10) NOT NULL,version NUMERIC(10) NOT NULL)
GO
CREATE UNIQUE INDEX kovmodel_pk ON kovmodel (name,object)
GO
select distinct 1 from kovobjectid
GO
CREATE TABLE kovobjectid(id NUMERIC(10) NOT NULL)
GO
CREATE UNIQUE INDEX kovobjectid_ind ON kovobjectid(id)
GO
INSERT INTO kovobjectid(id) VALUES(1)
GO
COMMIT
GO
IF OBJECT_ID('kov_getobjectid', 'P') IS NOT NULL DROP PROCEDURE kov_getobjectid
GO
CREATE PROCEDURE kov_getobjectid AS
SET NOCOUNT ON
DECLARE @id NUMERIC(10)
UPDATE kovobjectid SET @id = id, id = id + 1
SELECT @id
GO
COMMIT
GO
SELECT version FROM kovmodel WHERE name = 'Fleet' AND object = 'UPGRADE'
GO
INSERT INTO kovmodel(name,object,version) VALUES('Fleet','UPGRADE',1)
GO
IF OBJECT_ID('Car_insert', 'P') IS NOT NULL DROP PROCEDURE Car_insert
GO
IF OBJECT_ID('Car_update', 'P') IS NOT NULL DROP PROCEDURE Car_update
GO
IF OBJECT_ID('Car_delete', 'P') IS NOT NULL DROP PROCEDURE Car_delete
GO
IF OBJECT_ID('Car_refresh', 'P') IS NOT NULL DROP PROCEDURE Car_refresh
GO
IF OBJECT_ID('Car_lock', 'P') IS NOT NULL DROP PROCEDURE Car_lock
GO
IF OBJECT_ID('Car_check', 'P') IS NOT NULL DROP PROCEDURE Car_check
GO
IF OBJECT_ID('Truck_insert', 'P') IS NOT NULL DROP PROCEDURE Truck_insert
GO
IF OBJECT_ID('Truck_update', 'P') IS NOT NULL DROP PROCEDURE Truck_update
GO
IF OBJECT_ID('Truck_delete', 'P') IS NOT NULL DROP PROCEDURE Truck_delete
GO
IF OBJECT_ID('Truck_refresh', 'P') IS NOT NULL DROP PROCEDURE Truck_refresh
GO
IF OBJECT_ID('Truck_lock', 'P') IS NOT NULL DROP PROCEDURE Truck_lock
GO
IF OBJECT_ID('Truck_check', 'P') IS NOT NULL DROP PROCEDURE Truck_check
GO
IF OBJECT_ID('Person_insert', 'P') IS NOT NULL DROP PROCEDURE Person_insert
GO
IF OBJECT_ID('Person_update', 'P') IS NOT NULL DROP PROCEDURE Person_update
GO
IF OBJECT_ID('Person_delete', 'P') IS NOT NULL DROP PROCEDURE Person_delete
GO
IF OBJECT_ID('Person_refresh', 'P') IS NOT NULL DROP PROCEDURE Person_refresh
GO
IF OBJECT_ID('Person_lock', 'P') IS NOT NULL DROP PROCEDURE Person_lock
GO
IF OBJECT_ID('Person_check', 'P') IS NOT NULL DROP PROCEDURE Person_check
GO
IF OBJECT_ID('Garage_insert', 'P') IS NOT NULL DROP PROCEDURE Garage_insert
GO
IF OBJECT_ID('Garage_update', 'P') IS NOT NULL DROP PROCEDURE Garage_update
GO
IF OBJECT_ID('Garage_delete', 'P') IS NOT NULL DROP PROCEDURE Garage_delete
GO
IF OBJECT_ID('Garage_refresh', 'P') IS NOT NULL DROP PROCEDURE Garage_refresh
GO
IF OBJECT_ID('Garage_lock', 'P') IS NOT NULL DROP PROCEDURE Garage_lock
GO
IF OBJECT_ID('Garage_check', 'P') IS NOT NULL DROP PROCEDURE Garage_check
GO
select distinct 1 from Car
GO
select distinct 1 from Car_kovo
GO
select distinct 1 from Car_kovn
GO
SELECT version FROM kovmodel WHERE name = 'Car' AND object = 'ROWSASIDE'
GO
CREATE TABLE Car(KovObjectID NUMERIC(10) NOT NULL,KovVersion NUMERIC(10) NOT NULL,Make VARCHAR(255) NULL,Built DATETIME NOT NULL,Owner_Ownership NUMERIC(10) NOT NULL,Doors NUMERIC(10) NOT NULL,Seats NUMERIC(10) NOT NULL,Mileage NUMERIC(10) NOT NULL,Offset NUMERIC(10) NOT NULL,Electric BIT NOT NULL,Consumption REAL NOT NULL,Price FLOAT NOT NULL,Photo IMAGE NULL,Notes TEXT NULL,Plate VARCHAR(8000) NULL)
GO
CREATE UNIQUE INDEX Car_pk ON Car(KovObjectID)
GO
CREATE INDEX Car_Ownership ON Car (Owner_Ownership)
GO
create unique index Car1 on Car(Plate,Doors)
GO
create index Car2 on Car(Make)
GO
select distinct 1 from Truck
GO
select distinct 1 from Truck_kovo
GO
select distinct 1 from Truck_kovn
GO
SELECT version FROM kovmodel WHERE name = 'Truck' AND object = 'ROWSASIDE'
GO
CREATE TABLE Truck(KovObjectID NUMERIC(10) NOT NULL,KovVersion NUMERIC(10) NOT NULL,Make VARCHAR(255) NULL,Built DATETIME NOT NULL,Owner_Ownership NUMERIC(10) NOT NULL,Code VARCHAR(256) NULL,Remarks TEXT NULL,Payload FLOAT NOT NULL)
GO
CREATE UNIQUE INDEX Truck_pk ON Truck(KovObjectID)
GO
CREATE INDEX Truck_Ownership ON Truck (Owner_Ownership)
GO
create index Truck1 on Truck(Make)
GO
select distinct 1 from Person
GO
select distinct 1 from Person_kovo
GO
select distinct 1 from Person_kovn
GO
SELECT version FROM kovmodel WHERE name = 'Person' AND object = 'ROWSASIDE'
GO
CREATE TABLE Person(KovObjectID NUMERIC(10) NOT NULL,KovVersion NUMERIC(10) NOT NULL,Name VARCHAR(255) NULL,Mentor_Mentoring NUMERIC(10) NOT NULL,Husband_Marriage NUMERIC(10) NOT NULL,Wife_Marriage NUMERIC(10) NOT NULL)
GO
CREATE UNIQUE INDEX Person_pk ON Person(KovObjectID)
GO
CREATE INDEX Person_Mentoring ON Person (Mentor_Mentoring)
GO
CREATE INDEX Person_Marriage ON Person (Husband_Marriage)
GO
CREATE INDEX Person_Marriage_Wife ON Person (Wife_Marriage)
GO
create unique index Person1 on Person(Name)
GO
select distinct 1 from Garage
GO
select distinct 1 from Garage_kovo
GO
select distinct 1 from Garage_kovn
GO
SELECT version FROM kovmodel WHERE name = 'Garage' AND object = 'ROWSASIDE'
GO
CREATE TABLE Garage(KovObjectID NUMERIC(10) NOT NULL,KovVersion NUMERIC(10) NOT NULL,Name VARCHAR(30) NULL)
GO
CREATE UNIQUE INDEX Garage_pk ON Garage(KovObjectID)
GO
CREATE PROCEDURE Car_insert(@KovObjectID NUMERIC(10),@KovVersion NUMERIC(10),@Make VARCHAR(255),@Built DATETIME,@Owner_Ownership NUMERIC(10),@Doors NUMERIC(10),@Seats NUMERIC(10),@Mileage NUMERIC(10),@Offset NUMERIC(10),@Electric BIT,@Consumption REAL,@Price FLOAT,@Photo IMAGE,@Notes TEXT,@Plate VARCHAR(8000))
 AS INSERT INTO Car(KovObjectID,KovVersion,Make,Built,Owner_Ownership,Doors,Seats,Mileage,Offset,Electric,Consumption,Price,Photo,Notes,Plate)
 VALUES(@KovObjectID,@KovVersion,@Make,@Built,@Owner_Ownership,@Doors,@Seats,@Mileage,@Offset,@Electric,@Consumption,@Price,@Photo,@Notes,@Plate)
GO
CREATE PROCEDURE Car_update(@KovObjectID NUMERIC(10),@KovVersion NUMERIC(10),@Make VARCHAR(255),@Built DATETIME,@Owner_Ownership NUMERIC(10),@Doors NUMERIC(10),@Seats NUMERIC(10),@Mileage NUMERIC(10),@Offset NUMERIC(10),@Electric BIT,@Consumption REAL,@Price FLOAT,@Photo IMAGE,@Notes TEXT,@Plate VARCHAR(8000))
 AS UPDATE Car
SET KovObjectID = @KovObjectID,KovVersion = @KovVersion,Make = @Make,Built = @Built,Doors = @Doors,Seats = @Seats,Mileage = @Mileage,Offset = @Offset,Electric = @Electric,Consumption = @Consumption,Price = @Price,Photo = @Photo,Notes = @Notes,Plate = @Plate
WHERE KovObjectID = @KovObjectID
AND KovVersion = @KovVersion - 1
GO
CREATE PROCEDURE Car_delete(@KovObjectID NUMERIC(10),@KovVersion NUMERIC(10))
AS
SET NOCOUNT ON
DECLARE @dummy NUMERIC(10)
SELECT @dummy = 0
IF @dummy = 0
BEGIN
  DELETE FROM Car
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
CREATE PROCEDURE Car_refresh(@KovObjectID NUMERIC(10))
AS
SELECT KovObjectID,KovVersion,Make,Built,Owner_Ownership,Doors,Seats,Mileage,Offset,Electric,Consumption,Price,Photo,Notes,Plate FROM Car WHERE KovObjectID = @KovObjectID
GO
CREATE PROCEDURE Car_lock(@KovObjectID NUMERIC(10),@KovVersion NUMERIC(10))
AS
SELECT KovObjectID
FROM Car (UPDLOCK) 
WHERE KovObjectID = @KovObjectID
AND KovVersion = @KovVersion
GO
CREATE PROCEDURE Car_check(@KovObjectID NUMERIC(10))
AS
SELECT KovObjectID
FROM Car (UPDLOCK) 
WHERE KovObjectID = @KovObjectID
GO
CREATE PROCEDURE Truck_insert(@KovObjectID NUMERIC(10),@KovVersion NUMERIC(10),@Make VARCHAR(255),@Built DATETIME,@Owner_Ownership NUMERIC(10),@Code VARCHAR(256),@Remarks TEXT,@Payload FLOAT)
 AS INSERT INTO Truck(KovObjectID,KovVersion,Make,Built,Owner_Ownership,Code,Remarks,Payload)
 VALUES(@KovObjectID,@KovVersion,@Make,@Built,@Owner_Ownership,@Code,@Remarks,@Payload)
GO
CREATE PROCEDURE Truck_update(@KovObjectID NUMERIC(10),@KovVersion NUMERIC(10),@Make VARCHAR(255),@Built DATETIME,@Owner_Ownership NUMERIC(10),@Code VARCHAR(256),@Remarks TEXT,@Payload FLOAT)
 AS UPDATE Truck
SET KovObjectID = @KovObjectID,KovVersion = @KovVersion,Make = @Make,Built = @Built,Code = @Code,Remarks = @Remarks,Payload = @Payload
WHERE KovObjectID = @KovObjectID
AND KovVersion = @KovVersion - 1
GO
CREATE PROCEDURE Truck_delete(@KovObjectID NUMERIC(10),@KovVersion NUMERIC(10))
AS
SET NOCOUNT ON
DECLARE @dummy NUMERIC(10)
SELECT @dummy = 0
IF @dummy = 0
BEGIN
  DELETE FROM Truck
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
CREATE PROCEDURE Truck_refresh(@KovObjectID NUMERIC(10))
AS
SELECT KovObjectID,KovVersion,Make,Built,Owner_Ownership,Code,Remarks,Payload FROM Truck WHERE KovObjectID = @KovObjectID
GO
CREATE PROCEDURE Truck_lock(@KovObjectID NUMERIC(10),@KovVersion NUMERIC(10))
AS
SELECT KovObjectID
FROM Truck (UPDLOCK) 
WHERE KovObjectID = @KovObjectID
AND KovVersion = @KovVersion
GO
CREATE PROCEDURE Truck_check(@KovObjectID NUMERIC(10))
AS
SELECT KovObjectID
FROM Truck (UPDLOCK) 
WHERE KovObjectID = @KovObjectID
GO
CREATE PROCEDURE Person_insert(@KovObjectID NUMERIC(10),@KovVersion NUMERIC(10),@Name VARCHAR(255),@Mentor_Mentoring NUMERIC(10),@Husband_Marriage NUMERIC(10),@Wife_Marriage NUMERIC(10))
 AS INSERT INTO Person(KovObjectID,KovVersion,Name,Mentor_Mentoring,Husband_Marriage,Wife_Marriage)
 VALUES(@KovObjectID,@KovVersion,@Name,@Mentor_Mentoring,@Husband_Marriage,@Wife_Marriage)
GO
CREATE PROCEDURE Person_update(@KovObjectID NUMERIC(10),@KovVersion NUMERIC(10),@Name VARCHAR(255),@Mentor_Mentoring NUMERIC(10),@Husband_Marriage NUMERIC(10),@Wife_Marriage NUMERIC(10))
 AS UPDATE Person
SET KovObjectID = @KovObjectID,KovVersion = @KovVersion,Name = @Name
WHERE KovObjectID = @KovObjectID
AND KovVersion = @KovVersion - 1
GO
CREATE PROCEDURE Person_delete(@KovObjectID NUMERIC(10),@KovVersion NUMERIC(10))
AS
SET NOCOUNT ON
DECLARE @dummy NUMERIC(10)
SELECT @dummy = 0
SELECT @dummy = @dummy + count(KovObjectID) FROM Car
WHERE Owner_Ownership = @KovObjectID
SELECT @dummy = @dummy + count(KovObjectID) FROM Truck
WHERE Owner_Ownership = @KovObjectID
IF @dummy = 0
BEGIN
  DELETE FROM Person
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
CREATE PROCEDURE Person_refresh(@KovObjectID NUMERIC(10))
AS
SELECT KovObjectID,KovVersion,Name,Mentor_Mentoring,Husband_Marriage,Wife_Marriage FROM Person WHERE KovObjectID = @KovObjectID
GO
CREATE PROCEDURE Person_lock(@KovObjectID NUMERIC(10),@KovVersion NUMERIC(10))
AS
SELECT KovObjectID
FROM Person (UPDLOCK) 
WHERE KovObjectID = @KovObjectID
AND KovVersion = @KovVersion
GO
CREATE PROCEDURE Person_check(@KovObjectID NUMERIC(10))
AS
SELECT KovObjectID
FROM Person (UPDLOCK) 
WHERE KovObjectID = @KovObjectID
GO
CREATE PROCEDURE Garage_insert(@KovObjectID NUMERIC(10),@KovVersion NUMERIC(10),@Name VARCHAR(30))
 AS INSERT INTO Garage(KovObjectID,KovVersion,Name)
 VALUES(@KovObjectID,@KovVersion,@Name)
GO
CREATE PROCEDURE Garage_update(@KovObjectID NUMERIC(10),@KovVersion NUMERIC(10),@Name VARCHAR(30))
 AS UPDATE Garage
SET KovObjectID = @KovObjectID,KovVersion = @KovVersion,Name = @Name
WHERE KovObjectID = @KovObjectID
AND KovVersion = @KovVersion - 1
GO
CREATE PROCEDURE Garage_delete(@KovObjectID NUMERIC(10),@KovVersion NUMERIC(10))
AS
SET NOCOUNT ON
DECLARE @dummy NUMERIC(10)
SELECT @dummy = 0
IF @dummy = 0
BEGIN
  DELETE FROM Garage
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
CREATE PROCEDURE Garage_refresh(@KovObjectID NUMERIC(10))
AS
SELECT KovObjectID,KovVersion,Name FROM Garage WHERE KovObjectID = @KovObjectID
GO
CREATE PROCEDURE Garage_lock(@KovObjectID NUMERIC(10),@KovVersion NUMERIC(10))
AS
SELECT KovObjectID
FROM Garage (UPDLOCK) 
WHERE KovObjectID = @KovObjectID
AND KovVersion = @KovVersion
GO
CREATE PROCEDURE Garage_check(@KovObjectID NUMERIC(10))
AS
SELECT KovObjectID
FROM Garage (UPDLOCK) 
WHERE KovObjectID = @KovObjectID
GO
IF OBJECT_ID('Vehicle_C', 'V') IS NOT NULL DROP VIEW Vehicle_C
GO
CREATE VIEW Vehicle_C AS SELECT KovObjectID, KovVersion, Make, Built, Owner_Ownership FROM Car UNION ALL SELECT KovObjectID, KovVersion, Make, Built, Owner_Ownership FROM Truck
GO
select distinct 1 from Parking
GO
select distinct 1 from Parking_kovo
GO
select distinct 1 from Parking_kovn
GO
SELECT version FROM kovmodel WHERE name = 'Parking' AND object = 'ROWSASIDE'
GO
CREATE TABLE Parking(Garages_Vehicle NUMERIC(10) NOT NULL, Vehicles_Garage NUMERIC(10) NOT NULL)
GO
CREATE UNIQUE INDEX Parking_pk ON Parking (Garages_Vehicle,Vehicles_Garage)
GO
CREATE INDEX Parking_Garages ON Parking (Garages_Vehicle)
GO
CREATE INDEX Parking_Vehicles ON Parking (Vehicles_Garage)
GO
SELECT version FROM kovmodel WHERE name = 'Car' AND object = 'CLASS'
GO
INSERT INTO kovmodel(name,object,version) VALUES('Car','CLASS',1)
GO
SELECT version FROM kovmodel WHERE name = 'Fleet' AND object = 'MODEL'
GO
INSERT INTO kovmodel(name,object,version) VALUES('Fleet','MODEL',1)
GO
DELETE FROM kovmodel WHERE name = 'Fleet' AND object = 'UPGRADE'
GO
COMMIT
GO
