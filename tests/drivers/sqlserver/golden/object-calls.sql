SELECT 'Car' FROM Car WHERE KovObjectID = ? UNION ALL SELECT 'Garage' FROM Garage WHERE KovObjectID = ? UNION ALL SELECT 'Person' FROM Person WHERE KovObjectID = ? UNION ALL SELECT 'Truck' FROM Truck WHERE KovObjectID = ? <- 41, 41, 41, 41
GO
{ CALL Car_insert(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) } <- 41, 1, 'O'Brien', 2024-02-29 13:05:09, 7, 5, 4, 120000, -2, 1, 1.5, 19999.5, x'', NULL, 'K-OV 13'
GO
SELECT 'Car' FROM Car WHERE KovObjectID = ? UNION ALL SELECT 'Garage' FROM Garage WHERE KovObjectID = ? UNION ALL SELECT 'Person' FROM Person WHERE KovObjectID = ? UNION ALL SELECT 'Truck' FROM Truck WHERE KovObjectID = ? <- 42, 42, 42, 42
GO
{ CALL Car_insert(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) } <- 42, 1, NULL, 2020-01-01 00:00:00, 0, 0, 0, 0, 0, 0, 0, 0, x'', NULL, NULL
GO
{ CALL Car_update(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) } <- 41, 2, 'O'Brien', 2024-02-29 13:05:09, 7, 5, 4, 120000, -2, 1, 1.5, 19999.5, x'', NULL, 'new'
GO
{ CALL Truck_lock(?,?) } <- 40, 1
GO
{ CALL Garage_check(?) } <- 50
GO
SELECT Vehicles_Garage FROM Parking WHERE Vehicles_Garage = 50 AND Garages_Vehicle = 41
GO
INSERT INTO Parking(Vehicles_Garage, Garages_Vehicle) VALUES(50,41)
GO
DELETE FROM Parking WHERE Garages_Vehicle = 41 AND Vehicles_Garage = 50
GO
{ CALL Person_check(?) } <- 7
GO
UPDATE Car SET KovVersion = KovVersion + 1 WHERE KovObjectID = 42
GO
{ CALL Car_delete(?,?) } <- 41, 3
GO
SELECT Vehicles_Garage FROM Parking WHERE Garages_Vehicle = 41
GO
COMMIT
GO
