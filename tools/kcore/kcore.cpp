// Loaded before a broker library is bound; none of its functions is called.
