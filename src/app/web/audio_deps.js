// SDL's audio resumes the page's AudioContext after a touch and calls back through dynCall;
// WebMain calls this empty function so that the linker keeps both.
mergeInto(LibraryManager.library, {
  badgetrail_keep_audio_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  badgetrail_keep_audio_helpers: function () {},
});
