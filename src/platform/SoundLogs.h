#pragma once

// Without a sound device the sound libraries underneath would each print
// their own errors before the demo's one warning. These keep them quiet.

// OpenAL's log level; set before any thread starts (it changes the environment).
void quietenSoundLibraryLog();

// The sound driver's own error messages, where the system has a hook for them.
void quietenSoundDriverErrors();
