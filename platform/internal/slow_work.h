// Disk work that may take long (a search of a huge directory, a slow drive)
// announces itself here first, so that what the screen holds meanwhile (a
// message box drawn for the work) is seen while it runs. The disk layer only
// announces; the display, once its screen is in use, says what to do.
#ifndef PLATFORM_INTERNAL_SLOW_WORK_H_
#define PLATFORM_INTERNAL_SLOW_WORK_H_

// Runs the routine given to OnSlowWork, if any.
void BeforeSlowWork();

// The routine BeforeSlowWork runs from now on.
void OnSlowWork(void (*routine)());

#endif  // PLATFORM_INTERNAL_SLOW_WORK_H_
