"""The world set: buildings, landmarks, nature, street furniture, barriers, roads, ground and the finish."""
WORLD = {}
