// The program-wide libraries of pane wallpapers ("frame\PaneWall.DLB") and picture frames
// ("frame\PictFrame.DLB"), and the connection of the cells to them.
#pragma once

class PhxWall;

PhxWall& PaneWallpapers();
PhxWall& PictureFrames();

// Makes the cells draw with the two libraries unless other art is already connected.
void ConnectProgramCellArt();
