select distinct 1 from Car
GO
select distinct 1 from Car_kovo
GO
select distinct 1 from Car_kovn
GO
SELECT version FROM kovmodel WHERE name = 'Car' AND object = 'ROWSASIDE'
GO
SELECT COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, NUMERIC_SCALE FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = 'Car'
GO
SELECT COUNT(*) FROM Car WHERE (Doors < -2147483648 OR Doors > 2147483647)
GO
SELECT version FROM kovmodel WHERE name = 'Fleet' AND object = 'UPGRADE'
GO
INSERT INTO kovmodel(name,object,version) VALUES('Fleet','UPGRADE',1)
GO
CREATE TABLE Car_kovn(KovObjectID NUMERIC(10) NOT NULL,KovVersion NUMERIC(10) NOT NULL,Make VARCHAR(255) NULL,Built DATETIME NOT NULL,Owner_Ownership NUMERIC(10) NOT NULL,Doors NUMERIC(10) NOT NULL,Seats NUMERIC(10) NOT NULL,Mileage NUMERIC(10) NOT NULL,Offset NUMERIC(10) NOT NULL,Electric BIT NOT NULL,Consumption REAL NOT NULL,Price FLOAT NOT NULL,Photo IMAGE NULL,Notes TEXT NULL,Plate VARCHAR(8000) NULL)
GO
INSERT INTO Car_kovn(KovObjectID, KovVersion, Make, Built, Owner_Ownership, Doors, Seats, Mileage, Offset, Electric, Consumption, Price, Photo, Notes, Plate) SELECT KovObjectID, KovVersion, Make, CURRENT_TIMESTAMP, 0, Doors, 0, 0, 0, 0, 0, 0, NULL, NULL, NULL FROM Car
GO
INSERT INTO kovmodel(name,object,version) VALUES('Car','ROWSASIDE',1)
GO
EXEC sp_rename 'Car', 'Car_kovo'
GO
EXEC sp_rename 'Car_kovn', 'Car'
GO
CREATE UNIQUE INDEX Car_pk ON Car(KovObjectID)
GO
CREATE INDEX Car_Ownership ON Car (Owner_Ownership)
GO
create unique index Car1 on Car(Plate,Doors)
GO
create index Car2 on Car(Make)
GO
DROP TABLE Car_kovo
GO
DELETE FROM kovmodel WHERE name = 'Car' AND object = 'ROWSASIDE'
GO
select distinct 1 from Parking
GO
select distinct 1 from Parking_kovo
GO
select distinct 1 from Parking_kovn
GO
SELECT version FROM kovmodel WHERE name = 'Parking' AND object = 'ROWSASIDE'
GO
SELECT COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, NUMERIC_SCALE FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = 'Parking'
GO
CREATE TABLE Parking_kovn(Garages_Vehicle NUMERIC(10) NOT NULL, Vehicles_Garage NUMERIC(10) NOT NULL)
GO
INSERT INTO Parking_kovn(Garages_Vehicle, Vehicles_Garage) SELECT Garages_Vehicle, Vehicles_Garage FROM Parking
GO
INSERT INTO kovmodel(name,object,version) VALUES('Parking','ROWSASIDE',1)
GO
EXEC sp_rename 'Parking', 'Parking_kovo'
GO
EXEC sp_rename 'Parking_kovn', 'Parking'
GO
CREATE UNIQUE INDEX Parking_pk ON Parking (Garages_Vehicle,Vehicles_Garage)
GO
CREATE INDEX Parking_Garages ON Parking (Garages_Vehicle)
GO
CREATE INDEX Parking_Vehicles ON Parking (Vehicles_Garage)
GO
DROP TABLE Parking_kovo
GO
DELETE FROM kovmodel WHERE name = 'Parking' AND object = 'ROWSASIDE'
GO
