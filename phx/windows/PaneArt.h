// The connection of the cells to the program-wide libraries of pane wallpapers and picture
// frames (which live with the imaging, PhxWall.h).
#pragma once

class PhxWall;

PhxWall& PaneWallpapers();
PhxWall& PictureFrames();

// Makes the cells draw with the two libraries unless other art is already connected.
void ConnectProgramCellArt();
